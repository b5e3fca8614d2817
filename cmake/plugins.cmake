# The parts a run loads only when it needs them are Qt plug-ins, all in one folder that
# platform::loadPlugin finds beside the platform's library: <build>/platform/plugins here,
# lib/orvelle/plugins when installed (packaging/). A part is a plug-in of its own only when runs
# load it at a time of its own; what is always loaded together is one plug-in.
add_custom_target(orvelle_plugins)

function(orvelle_add_plugin target)
  qt_add_plugin(${target} SHARED)
  target_sources(${target} PRIVATE ${ARGN})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:OrvellePlatform>/plugins")
  target_link_options(${target} PRIVATE ${ORVELLE_LIBRARY_LINK_OPTIONS})
  # Every plug-in is built with the program, and the tests that run it.
  add_dependencies(orvelle_plugins ${target})
  set_property(GLOBAL APPEND PROPERTY ORVELLE_PLUGINS ${target})
endfunction()
