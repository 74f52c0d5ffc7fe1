# Third-party libraries, all from Debian packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)
find_package(Boost 1.74 REQUIRED COMPONENTS log)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(Threads REQUIRED)

# The GUI framework's seven modules, compiled once for every program and test.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
add_library(juce_modules STATIC)
target_link_libraries(juce_modules
  PRIVATE juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_cryptography
          juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
  PUBLIC  juce::juce_recommended_config_flags juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(juce_modules PUBLIC
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_CATCH_UNHANDLED_EXCEPTIONS=1
  JUCE_REPORT_APP_USAGE=0
  JUCE_DONT_DECLARE_PROJECTINFO=1)
# The framework's window images are shared-memory segments: it makes and attaches them through the
# program's own shmget and shmat (private to the user, removed by the system however the program ends).
# In the framework's library, so that its calls find them in every program and test.
target_sources(juce_modules PRIVATE ${CMAKE_SOURCE_DIR}/base/KVXSharedImages.cpp)
# Hand the modules' include folders and defines on to every consumer.
target_include_directories(juce_modules INTERFACE $<TARGET_PROPERTY:juce_modules,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_modules INTERFACE $<TARGET_PROPERTY:juce_modules,COMPILE_DEFINITIONS>)
