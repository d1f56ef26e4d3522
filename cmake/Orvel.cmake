# Shared build rules of the project's libraries, tests and benchmarks.

set(ORVEL_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

if(ORVEL_SANITIZE)
  add_compile_options(-fsanitize=${ORVEL_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ORVEL_SANITIZE})
endif()

# The test-only control channel lives in the "control" sub-folders: never in a library, it is
# compiled into the program alone, and only with ORVEL_CONTROL_CHANNEL (see Sources/app).
macro(orvel_set_aside_control_sources list)
  set(_control ${${list}})
  list(FILTER _control INCLUDE REGEX "/control/[^/]*\\.cpp$")
  list(FILTER ${list} EXCLUDE REGEX "/control/[^/]*\\.cpp$")
  set_property(GLOBAL APPEND PROPERTY ORVEL_CONTROL_SOURCES ${_control})
endmacro()

# One library per source folder. Its sources are the .cpp files of the folder
# and of any sub-folders listed with HOST (the platform's half).
function(orvel_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  orvel_set_aside_control_sources(_sources)
  if(ORVEL_SHARED_LIBRARIES)
    add_library(${name} SHARED ${_sources} ${ARG_SOURCES})
    # The same objects as an archive, which the program's own executables link (see
    # orvel_link_program), with the library's usage requirements.
    add_library(${name}_archive STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${name}>)
    target_link_libraries(${name}_archive INTERFACE $<TARGET_PROPERTY:${name},INTERFACE_LINK_LIBRARIES>)
    target_include_directories(${name}_archive INTERFACE $<TARGET_PROPERTY:${name},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name}_archive INTERFACE $<TARGET_PROPERTY:${name},INTERFACE_COMPILE_DEFINITIONS>)
  else()
    add_library(${name} STATIC ${_sources} ${ARG_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${ORVEL_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
  # Project libraries are not linked to each other: every executable links all of them
  # whole (see orvel_link_whole), so a DEPENDS on one only documents the layering.
  list(FILTER ARG_DEPENDS EXCLUDE REGEX "^orvel_")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY ORVEL_LIBRARIES ${name})
endfunction()

# Every project library, in the order the folders were added.
function(orvel_all_libraries out)
  get_property(_libs GLOBAL PROPERTY ORVEL_LIBRARIES)
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()

# Static initialisers register the serialisable classes: every project library is linked
# whole (a shared library always is; it is kept even when the executable names none of its
# symbols) so that they run.
function(orvel_link_whole target)
  foreach(lib IN LISTS ARGN)
    if(ORVEL_SHARED_LIBRARIES)
      target_link_libraries(${target} PRIVATE ${lib})
    else()
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endif()
  endforeach()
  if(ORVEL_SHARED_LIBRARIES)
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
  endif()
endfunction()

# The program's own executables (the program, and the tool that stands for it in the preview
# benchmark) link every project library whole and statically, also where the tests link them as
# shared libraries: their start then binds the project's own calls when linked, not by name at
# every exec (a third of the start's time once the other libraries were loaded where first used).
function(orvel_link_program target)
  if(NOT ORVEL_SHARED_LIBRARIES)
    orvel_link_whole(${target} ${ARGN})
    return()
  endif()
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}_archive>")
  endforeach()
endfunction()

# The tests and benchmarks that drive windows call SDL themselves, which the program loads only
# where first used; the tests named in ORVEL_TESTS_WITHOUT_SDL show that it does.
function(orvel_link_sdl target libs)
  if((NOT libs OR orvel_platform IN_LIST libs) AND NOT target IN_LIST ORVEL_TESTS_WITHOUT_SDL)
    target_link_libraries(${target} PRIVATE SDL2::SDL2)
  endif()
endfunction()

# One test executable per test source file, registered with ctest. It links the LIBS given
# (the layers below what it tests), or every project library.
# LABELS "concurrency" marks the tests that CI also runs under ThreadSanitizer.
function(orvel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LABELS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerSuppressions.cpp)
  target_compile_options(${name} PRIVATE ${ORVEL_WARNINGS})
  if(ARG_LIBS)
    set(_libs ${ARG_LIBS})
  else()
    orvel_all_libraries(_libs)
  endif()
  orvel_link_whole(${name} ${_libs})
  orvel_link_sdl(${name} "${ARG_LIBS}")
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  # A test that skipped itself (a missing tool, a file system that cannot be mounted) shows in
  # the run's summary among the tests that did not run, not among the passed ones.
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

function(orvel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  orvel_all_libraries(_libs)
  orvel_link_whole(${name} ${_libs})
  orvel_link_sdl(${name} "")
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  add_dependencies(benchmarks ${name})
endfunction()
