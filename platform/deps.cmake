# The platform layer writes PNG pictures of bitmaps and windows through libpng.
find_package(PNG REQUIRED)
target_link_libraries(${VORLAN_TARGET} PUBLIC PNG::PNG)
