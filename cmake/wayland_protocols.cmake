# Client code for Wayland protocols, made from their descriptions by wayland-scanner, for code that
# speaks a protocol Qt keeps to itself. The generated code is C: a directory that includes this
# enables the language.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::WAYLAND_CLIENT)
  pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
endif()
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

# Gives `target` the client header and code of each protocol: a description's path, or its name
# under wayland-protocols' folder ("staging/xdg-activation/xdg-activation-v1"). Its header is
# included by the description's name ("xdg-activation-v1-client-protocol.h"); its symbols stay
# inside the target, apart from Qt's own copy of the same protocol.
function(orvelle_wayland_protocols target)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-wayland)
  foreach(protocol IN LISTS ARGN)
    set(xml ${protocol})
    if(NOT IS_ABSOLUTE ${xml})
      set(xml ${WAYLAND_PROTOCOLS_DIR}/${protocol}.xml)
    endif()
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${folder}/${name}-client-protocol.h ${folder}/${name}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${folder}/${name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${folder}/${name}-protocol.c
      DEPENDS ${xml}
      VERBATIM)
    target_sources(${target} PRIVATE ${folder}/${name}-client-protocol.h ${folder}/${name}-protocol.c)
  endforeach()
  target_include_directories(${target} PRIVATE ${folder})
  target_link_libraries(${target} PRIVATE PkgConfig::WAYLAND_CLIENT)
endfunction()
