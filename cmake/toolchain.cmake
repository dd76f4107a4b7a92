# Flags are the same for every target, so that they can all share the precompiled headers.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_AUTOMOC ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set(CMAKE_CXX_COMPILE_OPTIONS_PIE "")

# Designated initialisers leave out what has a default, which -Wextra would object to.
add_compile_options(-fPIC -pthread -Wall -Wextra -Wno-missing-field-initializers
                    -Wnon-virtual-dtor -Woverloaded-virtual)
# GLib's headers use `signals` as a name; Q_SIGNALS and Q_EMIT stand for Qt's keywords.
add_compile_definitions(QT_NO_KEYWORDS)

# GCC 12 raises these two inside std::optional and tl::expected, where nothing is wrong.
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    add_compile_options($<$<CONFIG:Release>:-Wno-maybe-uninitialized> $<$<CONFIG:Release>:-Wno-restrict>)
endif()
# The clients carry much that a given run never calls. In a release build each function is a
# section of its own, and the linker drops those that nothing reaches: less of the program is
# mapped, and what start-up touches lies closer together.
add_compile_options($<$<CONFIG:Release>:-ffunction-sections> $<$<CONFIG:Release>:-fdata-sections>)
add_link_options($<$<CONFIG:Release>:LINKER:--gc-sections>)
if(QUORBELA_WERROR)
    add_compile_options(-Werror)
endif()
if(QUORBELA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QUORBELA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_DEPEND=1 ${CCACHE})
    # A cached precompiled header must stay usable when a package update only touches its inputs.
    add_compile_options("$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endif()
find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
    # The static initialisers of every file run at start, and the code that GCC marks as cold
    # seldom runs at all. GNU ld gathers each kind in one place by default; mold does so only when
    # asked, and would otherwise leave them among the rest, where each start-up call would bring
    # in the pages around it.
    add_link_options(LINKER:-z,keep-text-section-prefix)
endif()
