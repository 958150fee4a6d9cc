# One static library per source folder: every .cpp directly in the folder and in the
# sub-folders named after SUBDIRS (parts of the same library, kept apart for reading).
# A folder without sources yet becomes an interface library, so the chain of
# dependencies stays the same while the folders fill up.
function(qor_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "" "" "SUBDIRS")
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  foreach(_sub ${_arg_SUBDIRS})
    file(GLOB _subsrcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${_sub}/*.cpp")
    list(APPEND _srcs ${_subsrcs})
  endforeach()
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    target_link_libraries(${name} PUBLIC ${_arg_UNPARSED_ARGUMENTS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${_arg_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# One test executable per test folder: every .cpp directly in the folder.
function(qor_test name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test that skips itself is reported as skipped, not as passed.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
               SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()
