# The libraries of a Windows build, from the prefix that
# cmake/windows/build_deps.sh filled (TAVROLIN_WINDOWS_DEPS): all static,
# so the program is one executable. The targets carry the names that the
# Linux build's find modules give.
set(deps ${TAVROLIN_WINDOWS_DEPS})
if(NOT EXISTS ${deps}/.complete)
  message(FATAL_ERROR "No Windows libraries at '${deps}': run cmake/windows/build_deps.sh")
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

function(tavrolin_static_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${deps}/lib/${file}
                        INTERFACE_INCLUDE_DIRECTORIES ${deps}/include)
endfunction()

tavrolin_static_library(ZLIB::ZLIB libz.a)
tavrolin_static_library(BZip2::BZip2 libbz2.a)
tavrolin_static_library(LibLZMA::LibLZMA liblzma.a)
tavrolin_static_library(SQLite::SQLite3 libsqlite3.a)
tavrolin_static_library(LibArchive::LibArchive libarchive.a)
set_target_properties(LibArchive::LibArchive PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC
  INTERFACE_LINK_LIBRARIES "ZLIB::ZLIB;BZip2::BZip2;LibLZMA::LibLZMA;bcrypt")
tavrolin_static_library(CURL::libcurl libcurl.a)
set_target_properties(CURL::libcurl PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;bcrypt;secur32;advapi32;wldap32;normaliz")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/include)
add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
set_target_properties(fmt::fmt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${deps}/include
                      INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)

list(APPEND CMAKE_PREFIX_PATH ${deps})
