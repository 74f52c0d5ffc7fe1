# Warnings for our own code only; the framework's sources keep their own flags. Every target of our own
# calls this, so it also puts the target's files into batches (KV_UNITY).
function(kv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  kv_batches(${target})
endfunction()

# Compiles a target's files in batches of KV_UNITY_BATCH, each batch one file that includes them. So the
# files of one target share one namespace: two of them must not define the same name in an anonymous
# namespace, and a helper's name must not be one that another file's call could take for its own.
function(kv_batches target)
  if(KV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH})
    # Inside a batch every file is an included one, and GCC then warns of each class that derives from
    # one in an anonymous namespace, as it would in a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A static library of our own: kv_library(name SOURCES ... LINK ...)
function(kv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINK})
  kv_warnings(${name})
endfunction()

# A program: exported symbols so that stack traces show function names.
function(kv_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINK})
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  kv_warnings(${name})
endfunction()

# A GoogleTest program registered with CTest:
#   kv_test(name SOURCES ... LINK ... [LOCKS resource...] [SERIAL])
# Tests get kv_test_support (database connection settings, the headless GUI environment). LOCKS names
# what the program's tests share with other programs' tests on the one virtual display (for example
# "clipboard"): CTest then never runs two tests holding the same lock at once. SERIAL runs each of
# the program's tests alone, for tests that need the keyboard focus of the display.
function(kv_test name)
  cmake_parse_arguments(A "SERIAL" "" "SOURCES;LINK;LOCKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINK} kv_test_support GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  kv_warnings(${name})
  set(properties TIMEOUT 300)
  if(A_LOCKS)
    list(APPEND properties RESOURCE_LOCK "${A_LOCKS}")
  endif()
  if(A_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  # Every parameterised test names its cases: NO_PRETTY_VALUES keeps the printed value out of the name.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()
