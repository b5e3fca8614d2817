# The languages Orvelle speaks besides English, the language of the texts in the code. Each has one
# translations/<catalogue>_<language>.ts per catalogue; a new language is one more entry here (the
# target update_translations then writes its .ts files, to be translated).
set(ORVELLE_LANGUAGES de es)

find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

# Builds the catalogue's .ts files in translations/ into .qm files embedded in the target's
# resources as :/i18n/<catalogue>_<language>.qm, and gives the target <target>_lupdate (and the
# global update_translations) to refresh the .ts files from the target's sources. The tests check
# every catalogue registered here for texts without a translation.
function(orvelle_add_translations target catalogue)
  set(ts_files "")
  foreach(language IN LISTS ORVELLE_LANGUAGES)
    list(APPEND ts_files "${PROJECT_SOURCE_DIR}/translations/${catalogue}_${language}.ts")
  endforeach()

  # The texts are looked for in the target's own C++ sources, with the include folders that let
  # lupdate see which class a tr() belongs to.
  get_target_property(target_sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(sources "")
  foreach(source IN LISTS target_sources)
    if(source MATCHES "\\.(cpp|h|mm)$")
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      list(APPEND sources "${source}")
    endif()
  endforeach()
  set(include_dirs "${PROJECT_SOURCE_DIR}")

  # Without line numbers, a .ts file changes only when its texts do.
  qt_add_translations(${target}
    TS_FILES ${ts_files}
    SOURCES ${sources}
    INCLUDE_DIRECTORIES ${include_dirs}
    RESOURCE_PREFIX /i18n
    LUPDATE_OPTIONS -locations none -no-obsolete)

  # What the completeness check runs lupdate with, one line per argument.
  set(check_args "")
  foreach(dir IN LISTS include_dirs)
    string(APPEND check_args "-I${dir}\n")
  endforeach()
  foreach(source IN LISTS sources)
    string(APPEND check_args "${source}\n")
  endforeach()
  foreach(ts IN LISTS ts_files)
    string(APPEND check_args "--ts=${ts}\n")
  endforeach()
  file(WRITE "${PROJECT_BINARY_DIR}/translations/${catalogue}.args" "${check_args}")
  set_property(GLOBAL APPEND PROPERTY ORVELLE_TRANSLATION_CATALOGUES ${catalogue})
endfunction()
