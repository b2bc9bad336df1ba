# nlohmann/json (Debian: nlohmann-json3-dev), header-only, as the target
# zelvor::json. The cross build uses the same headers: they need nothing but
# the C++ standard library, but /usr/include as a whole must not reach the
# mingw compiler, so only the nlohmann folder is put on its include path.
if(NOT TARGET zelvor::json)
    if(CMAKE_CROSSCOMPILING)
        find_path(ZELVOR_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include
                  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
        set(_zelvor_json_dir ${CMAKE_BINARY_DIR}/nlohmann-json-include)
        file(MAKE_DIRECTORY ${_zelvor_json_dir})
        file(CREATE_LINK ${ZELVOR_JSON_INCLUDE_DIR}/nlohmann ${_zelvor_json_dir}/nlohmann SYMBOLIC)
        add_library(zelvor_json INTERFACE)
        target_include_directories(zelvor_json SYSTEM INTERFACE ${_zelvor_json_dir})
        unset(_zelvor_json_dir)
    else()
        find_package(nlohmann_json 3.10 REQUIRED)
        add_library(zelvor_json INTERFACE)
        target_link_libraries(zelvor_json INTERFACE nlohmann_json::nlohmann_json)
    endif()
    add_library(zelvor::json ALIAS zelvor_json)
endif()
