# How a folder becomes a library, a test program or a benchmark.

# Sets `out` to the sources below the current folder, less the subfolders that are targets of
# their own.
function(quorbela_sources out)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
    file(GLOB_RECURSE nested CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(list_file IN LISTS nested)
        cmake_path(GET list_file PARENT_PATH folder)
        if(NOT folder STREQUAL CMAKE_CURRENT_SOURCE_DIR)
            file(GLOB_RECURSE foreign ${folder}/*.cpp ${folder}/*.h)
            list(REMOVE_ITEM sources ${foreign})
        endif()
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(quorbela_precompiled name)
    cmake_parse_arguments(arg "" "" "HEADERS;LINKS" ${ARGN})
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${name}.cpp CONTENT "")
    add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/${name}.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE ${arg_LINKS})
    target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()

set(QUORBELA_CORE_HEADERS
    <algorithm> <functional> <memory> <mutex> <optional> <vector> <tl/expected.hpp>
    <QDateTime> <QHash> <QImage> <QMap> <QObject> <QPointer> <QSet> <QString> <QVariant>)
set(QUORBELA_WIDGET_HEADERS ${QUORBELA_CORE_HEADERS}
    <QAbstractButton> <QKeyEvent> <QLabel> <QPainter> <QPainterPath> <QWidget>)
quorbela_precompiled(core_headers HEADERS ${QUORBELA_CORE_HEADERS} LINKS Qt6::Gui)
quorbela_precompiled(widget_headers HEADERS ${QUORBELA_WIDGET_HEADERS} LINKS Qt6::Widgets)

# quorbela_library(name [WIDGETS] [PUBLIC targets...] [PRIVATE targets...])
function(quorbela_library name)
    cmake_parse_arguments(arg "WIDGETS" "" "PUBLIC;PRIVATE" ${ARGN})
    quorbela_sources(sources)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    if(arg_WIDGETS)
        target_precompile_headers(${name} REUSE_FROM widget_headers)
    else()
        target_precompile_headers(${name} REUSE_FROM core_headers)
    endif()
endfunction()

# quorbela_module(name targets...): code that platform::loadModule() loads on first use. A module
# links none of our libraries, or it would get singletons of its own.
function(quorbela_module name)
    quorbela_sources(sources)
    add_library(${name} MODULE ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_target_properties(${name} PROPERTIES PREFIX ""
                          LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/modules)
    install(TARGETS ${name} LIBRARY DESTINATION lib/quorbela)
endfunction()

# quorbela_tests(label targets...): the program `<label>_tests`. Each test runs as a process.
function(quorbela_tests label)
    quorbela_sources(sources)
    add_executable(${label}_tests ${sources})
    target_link_libraries(${label}_tests PRIVATE test_main ${ARGN})
    target_precompile_headers(${label}_tests REUSE_FROM test_headers)
    gtest_discover_tests(${label}_tests TEST_PREFIX ${label}. NO_PRETTY_VALUES
                         DISCOVERY_TIMEOUT 120 PROPERTIES LABELS ${label} TIMEOUT 180)
endfunction()

# quorbela_benchmark(name targets...): the program `bench/<name>` from `<name>.cpp`.
function(quorbela_benchmark name)
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE bench_support ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
    add_dependencies(benchmarks ${name})
endfunction()
