# Application folder layout (mirrors the macOS bundle so relative paths between the programs hold).
set(LUMO_BUNDLE_DIR "${CMAKE_BINARY_DIR}/LumoVenxo.app/Contents")
set(LUMO_MACOS_DIR "${LUMO_BUNDLE_DIR}/MacOS")
set(LUMO_RESOURCES_DIR "${LUMO_BUNDLE_DIR}/Resources")
set(LUMO_FRAMEWORKS_DIR "${LUMO_BUNDLE_DIR}/Frameworks")
set(LUMO_HELPER_DIR "${LUMO_FRAMEWORKS_DIR}/LumoVenxo Helper.app/Contents/MacOS")
set(LUMO_SDKPROC_DIR "${LUMO_FRAMEWORKS_DIR}/brenzosdk.app/Contents/MacOS")
set(LUMO_TEST_BIN_DIR "${CMAKE_BINARY_DIR}/tests/bin")

# Sanitizer build (scripts/test-sanitize): "address" means AddressSanitizer with UndefinedBehaviorSanitizer
# (including float-cast-overflow, which "undefined" leaves out), "thread" ThreadSanitizer; any other value is
# handed to -fsanitize as it is.
set(LUMO_SANITIZE "" CACHE STRING "Sanitizers for every target: empty, address or thread")

function(lumo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
    if(LUMO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(LUMO_SANITIZE)
        set(sanitizers "${LUMO_SANITIZE}")
        if(sanitizers STREQUAL "address")
            set(sanitizers "address,undefined,float-cast-overflow")
        endif()
        target_compile_options(${target} PRIVATE -fsanitize=${sanitizers} -fno-sanitize-recover=all
            -fno-omit-frame-pointer)
        if(sanitizers MATCHES "thread")
            # Asio's fences are not understood by ThreadSanitizer; GCC warns about each of them.
            target_compile_options(${target} PRIVATE -Wno-tsan)
        endif()
        target_link_options(${target} PRIVATE -fsanitize=${sanitizers})
    endif()
endfunction()

# Static library from every source in a folder (headers live next to the sources).
function(lumo_library name)
    cmake_parse_arguments(L "" "" "DIRS;LIBS;PUBLIC_INCLUDES" ${ARGN})
    set(srcs)
    foreach(d ${L_DIRS})
        file(GLOB s CONFIGURE_DEPENDS "${d}/*.cpp" "${d}/*.h" "${d}/*.qrc" "${d}/*.ui")
        list(APPEND srcs ${s})
    endforeach()
    add_library(${name} STATIC ${srcs})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
    target_include_directories(${name} PUBLIC ${L_DIRS} ${L_PUBLIC_INCLUDES})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    lumo_warnings(${name})
endfunction()

# Installable program placed inside the application folder.
function(lumo_program name dir)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${dir}" AUTOMOC ON AUTORCC ON AUTOUIC ON)
    lumo_warnings(${name})
    file(RELATIVE_PATH rel "${CMAKE_BINARY_DIR}" "${dir}")
    install(TARGETS ${name} RUNTIME DESTINATION "${rel}")
endfunction()

# GoogleTest executable from every test_*.cpp in a folder; each test case becomes a CTest test.
function(lumo_gtest name dir)
    cmake_parse_arguments(T "OFFSCREEN" "TIMEOUT;PROCESSORS" "LIBS;EXTRA" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    add_executable(${name} ${srcs} ${T_EXTRA})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${LUMO_TEST_BIN_DIR}" AUTOMOC ON AUTORCC ON)
    target_link_libraries(${name} PRIVATE ${T_LIBS} lumo_test_support GTest::gtest GTest::gmock)
    lumo_warnings(${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    # PROCESSORS: the share of a parallel run one test takes (a test that runs a whole client with its
    # processes on the shared X server counts for more than one).
    if(NOT T_PROCESSORS)
        set(T_PROCESSORS 1)
    endif()
    if(T_OFFSCREEN)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT ${T_TIMEOUT} PROCESSORS ${T_PROCESSORS} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT} PROCESSORS ${T_PROCESSORS})
    endif()
endfunction()
