# The terminal tests feed the back end's output into libvterm, an in-process terminal.
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
target_link_libraries(test_terminal PRIVATE PkgConfig::VTERM util)
