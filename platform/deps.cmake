# The platform layer writes PNG pictures of bitmaps and windows through libpng.
find_package(PNG REQUIRED)
target_link_libraries(${VORLAN_TARGET} PUBLIC PNG::PNG)

# Text: faces are found through fontconfig and drawn through FreeType.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
target_link_libraries(${VORLAN_TARGET} PUBLIC Freetype::Freetype Fontconfig::Fontconfig)
