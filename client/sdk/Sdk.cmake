# The installed library: one shared library exporting only the public API
# (plexorclient:: and the API object classes, by the version script), one
# static archive with every internal piece inside, the headers the public
# ones include and nothing else, and the files that find them.
include(${CMAKE_CURRENT_LIST_DIR}/Closure.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Headers.cmake)
set(PLEXOR_CLIENT_VERSION 1.0.0)
set(PLEXOR_CLIENT_SOVERSION 1)
set(sdk ${CMAKE_CURRENT_BINARY_DIR}/sdk)

add_library(plexorclient_shared SHARED $<TARGET_OBJECTS:plexorclient_objects>)
target_link_libraries(plexorclient_shared PRIVATE plexorclient_objects)
set_target_properties(plexorclient_shared PROPERTIES
  OUTPUT_NAME plexorclient VERSION ${PLEXOR_CLIENT_VERSION} SOVERSION ${PLEXOR_CLIENT_SOVERSION}
  LIBRARY_OUTPUT_DIRECTORY ${sdk}
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/plexorclient.map)
target_link_options(plexorclient_shared PRIVATE
  "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/plexorclient.map" "LINKER:--exclude-libs,ALL")
if(NOT PLEXOR_SANITIZE)
  target_link_options(plexorclient_shared PRIVATE "LINKER:-z,defs")
endif()

# libplexorclient.a: the library's objects and those of every project
# library it links, merged into one archive.
plexor_link_closure(closure closure_external plexorclient)
set(mri "create ${sdk}/libplexorclient.a\naddlib $<TARGET_FILE:plexorclient>\n")
foreach(lib IN LISTS closure)
  if(NOT lib STREQUAL "plexorclient_objects")
    string(APPEND mri "addlib $<TARGET_FILE:${lib}>\n")
  endif()
endforeach()
string(APPEND mri "save\nend\n")
file(GENERATE OUTPUT ${sdk}/libplexorclient.mri CONTENT "${mri}")
set(archive_deps plexorclient)
foreach(lib IN LISTS closure)
  list(APPEND archive_deps ${lib})
endforeach()
add_custom_command(OUTPUT ${sdk}/libplexorclient.a
  COMMAND ${CMAKE_COMMAND} -E rm -f ${sdk}/libplexorclient.a
  COMMAND ${CMAKE_AR} -M < ${sdk}/libplexorclient.mri
  DEPENDS ${archive_deps} ${sdk}/libplexorclient.mri
  COMMENT "Merging the client library's archive" VERBATIM)
add_custom_target(plexorclient_archive ALL DEPENDS ${sdk}/libplexorclient.a)

configure_file(${CMAKE_CURRENT_LIST_DIR}/plexorclient.pc.in ${sdk}/plexorclient.pc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/PlexorClientConfig.cmake.in ${sdk}/PlexorClientConfig.cmake @ONLY)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${sdk}/PlexorClientConfigVersion.cmake
  VERSION ${PLEXOR_CLIENT_VERSION} COMPATIBILITY SameMajorVersion)

# Installed only when asked for: cmake --install <tree> --component client.
install(TARGETS plexorclient_shared LIBRARY DESTINATION lib COMPONENT client NAMELINK_COMPONENT client
  EXCLUDE_FROM_ALL)
install(FILES ${sdk}/libplexorclient.a DESTINATION lib COMPONENT client EXCLUDE_FROM_ALL)
install(FILES ${sdk}/plexorclient.pc DESTINATION lib/pkgconfig COMPONENT client EXCLUDE_FROM_ALL)
install(FILES ${sdk}/PlexorClientConfig.cmake ${sdk}/PlexorClientConfigVersion.cmake
  DESTINATION lib/cmake/PlexorClient COMPONENT client EXCLUDE_FROM_ALL)
foreach(header IN LISTS PLEXOR_CLIENT_HEADERS)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION include/plexor/${dir} COMPONENT client EXCLUDE_FROM_ALL)
endforeach()
