# The platform layer writes PNG pictures of bitmaps and windows through libpng.
find_package(PNG REQUIRED)
target_link_libraries(${VORLAN_TARGET} PUBLIC PNG::PNG)

# Text: faces are found through fontconfig and drawn through FreeType.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
target_link_libraries(${VORLAN_TARGET} PUBLIC Freetype::Freetype Fontconfig::Fontconfig)

# The display backend shows windows and takes input through SDL2; X11 lets
# the tests read the display back under Xvfb.
find_package(SDL2 REQUIRED)
find_package(X11 REQUIRED)
target_link_libraries(${VORLAN_TARGET} PUBLIC SDL2::SDL2 X11::X11)
