# Runs one check of the console test in a fresh directory: cmake -DEXPECT=... -DSCRIPT=...
# -DPROGRAM=... -DCHECK=... -DWINE=... -DDIRECTORY=... -P run_console_test.cmake
file(REMOVE_RECURSE ${DIRECTORY})
file(MAKE_DIRECTORY ${DIRECTORY})
execute_process(COMMAND ${EXPECT} ${SCRIPT} ${PROGRAM} ${DIRECTORY} ${CHECK} ${WINE}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the console check ${CHECK} failed")
endif()
file(REMOVE_RECURSE ${DIRECTORY})
