# Shared build helpers.

set(FERNMOOR_WARNINGS -Wall -Wextra)

include(${CMAKE_CURRENT_LIST_DIR}/FernmoorResources.cmake)

# Adds every listed subdirectory of the current source dir that has a CMakeLists.txt.
function(fernmoor_add_existing_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every subdirectory of the current source dir that has a CMakeLists.txt, in name order.
function(fernmoor_add_all_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${dir}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Applies the project's warnings to a target of our own code.
function(fernmoor_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX,C>:${FERNMOOR_WARNINGS}>)
endfunction()

# fernmoor_test(NAME name SOURCES ... LIBS ... [LABELS ...] [ENV ...])
# One GoogleTest executable; every test case becomes a CTest test so ctest -j runs them in parallel.
function(fernmoor_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  fernmoor_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A case's name alone, without its printed parameter: names stay the same from build to build.
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
  # Tests record power requests instead of turning off or suspending the machine they run on. The whole
  # environment is set on the discovered cases after their list is read: a list does not pass whole through
  # the discovery's PROPERTIES.
  # Windows are published for other processes in a folder of the test program's own, so that no test sees the
  # windows of another program's tests or of the user's desktop.
  set(env "FERNMOOR_POWER=record;FERNMOOR_WINDOWS_DIR=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.windows;${T_ENV}")
  set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_environment.cmake")
  file(WRITE "${env_file}"
       "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
endfunction()

# fernmoor_bench(NAME name SOURCES ... LIBS ...)
function(fernmoor_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  fernmoor_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# fernmoor_fuzz(NAME name SOURCES ... LIBS ... [SEEDS dir ...] [DEPENDS target ...])
# A libFuzzer target (fuzz preset only). SEEDS are directories of seed inputs (source or build tree);
# DEPENDS names targets that generate them. regressions/<name>/ beside the CMakeLists.txt holds every input
# that ever failed the target, minimised.
function(fernmoor_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;SEEDS;DEPENDS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  fernmoor_warnings(${F_NAME})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  # fuzz/Support holds what the targets share.
  target_include_directories(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  if(F_DEPENDS)
    add_dependencies(${F_NAME} ${F_DEPENDS})
  endif()
  list(JOIN F_SEEDS ";" seeds)
  file(APPEND "${CMAKE_BINARY_DIR}/fuzz-targets.txt" "${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}|${seeds}|${CMAKE_CURRENT_SOURCE_DIR}/regressions/${F_NAME}\n")
endfunction()
