# The Windows build: every executable lands in bin/ beside the DLLs it needs,
# as in the installed folder, because the engine library is searched for in
# the program's own folder only. QUORVEL_WINDOWS_PREFIX is the cross-built
# Qt, QScintilla, SQLite and GoogleTest (scripts/windows/toolchain.sh).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(NOT QUORVEL_WINDOWS_PREFIX)
  message(FATAL_ERROR "QUORVEL_WINDOWS_PREFIX must name the cross-built libraries (./test --windows sets it)")
endif()

# The host's rcc compresses with zstd unless told not to; the target Qt
# reads no zstd.
set(CMAKE_AUTORCC_OPTIONS --no-zstd)

set(QUORVEL_WINDOWS_DLLS
  Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libqscintilla2_qt6.dll sqlite3.dll
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
set(QUORVEL_WINDOWS_PLUGINS platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll)
foreach(dll ${QUORVEL_WINDOWS_DLLS} Qt6Test.dll)
  file(COPY ${QUORVEL_WINDOWS_PREFIX}/bin/${dll} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endforeach()
foreach(plugin ${QUORVEL_WINDOWS_PLUGINS})
  get_filename_component(folder ${plugin} DIRECTORY)
  file(COPY ${QUORVEL_WINDOWS_PREFIX}/plugins/${plugin} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder})
endforeach()
# Qt's own German texts, read from translations/ beside the program: the
# catalogue is the same file on every system, Debian's qt6-translations-l10n
# has it.
find_file(QUORVEL_QTBASE_DE qtbase_de.qm PATHS /usr/share/qt6/translations
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${QUORVEL_QTBASE_DE} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations)
set(QUORVEL_MSI ${CMAKE_BINARY_DIR}/quorvel-${PROJECT_VERSION}.msi)
# The test lists are read when ctest runs, under wine, so that the build
# itself needs no wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
