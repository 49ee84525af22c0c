# The reference picture of the diagram is read back with libpng.
target_link_libraries(test_diagram PRIVATE PkgConfig::PNG)
