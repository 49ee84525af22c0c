# make install lays out the program, its help files and its manual page.
add_test(NAME Install.LaysOutTheProgramItsHelpAndItsManual
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/help/install_test.sh ${CMAKE_BINARY_DIR})
