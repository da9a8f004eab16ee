# Build-time asset pipeline: SVG art -> atlases, sound recipes -> Ogg Vorbis, data copied.
#
# playbox_assets(TARGET <name> SOURCE <dir> OUTPUT <dir>)
#   <SOURCE>/art/<group>/*.svg   rasterised at their own size, each group packed into
#                                <OUTPUT>/atlases/<group>.json + <group>-0.png, -1.png, ...
#                                and their half-size levels <group>-0-half.png, ...;
#                                <SOURCE>/art/<group>/pages.json (optional) says which
#                                pictures share pages (see tools/atlaspack.cpp)
#   <SOURCE>/sounds/**/*.json    synthesised, then encoded to <OUTPUT>/sounds/<same relative
#                                path>.ogg (Ogg Vorbis)
#   <SOURCE>/data/**/*.json      copied to <OUTPUT>/data/<same relative path>
# Adds the custom target <name> (part of ALL). Only changed inputs are redone; a new file
# or group is picked up by the glob check at the next build.
function(playbox_assets)
  cmake_parse_arguments(ARG "" "TARGET;SOURCE;OUTPUT" "" ${ARGN})
  find_program(PLAYBOX_RSVG_CONVERT rsvg-convert REQUIRED)
  find_program(PLAYBOX_SOX sox REQUIRED)
  # Not under OUTPUT: only what the games load lives there.
  set(raster ${CMAKE_BINARY_DIR}/asset-raster)
  set(outputs)

  # Art: one atlas per folder under art/.
  file(GLOB svgs CONFIGURE_DEPENDS ${ARG_SOURCE}/art/*/*.svg)
  list(SORT svgs)
  set(groups)
  foreach(svg ${svgs})
    get_filename_component(dir ${svg} DIRECTORY)
    get_filename_component(group ${dir} NAME)
    get_filename_component(stem ${svg} NAME_WLE)
    set(png ${raster}/${group}/${stem}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${raster}/${group}
      COMMAND ${PLAYBOX_RSVG_CONVERT} --format=png --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Rasterising ${group}/${stem}.svg"
      VERBATIM)
    list(APPEND groups ${group})
    list(APPEND pngs_${group} ${png})
  endforeach()
  list(REMOVE_DUPLICATES groups)
  set(atlases ${ARG_OUTPUT}/atlases)
  foreach(group ${groups})
    # art/<group>/pages.json, when there is one, says which pictures share pages.
    set(together)
    set(together_file ${ARG_SOURCE}/art/${group}/pages.json)
    if(EXISTS ${together_file})
      set(together --together ${together_file})
    else()
      set(together_file)
    endif()
    add_custom_command(OUTPUT ${atlases}/${group}.json
      BYPRODUCTS ${atlases}/${group}-0.png ${atlases}/${group}-0-half.png
      COMMAND atlaspack --name ${group} --out ${atlases} ${together} ${pngs_${group}}
      DEPENDS atlaspack ${pngs_${group}} ${together_file}
      COMMENT "Packing atlas ${group}"
      VERBATIM)
    list(APPEND outputs ${atlases}/${group}.json)
  endforeach()
  # An atlas whose folder is gone would otherwise still be found by the loader.
  file(GLOB built_atlases ${atlases}/*.json)
  foreach(json ${built_atlases})
    get_filename_component(group ${json} NAME_WLE)
    if(NOT group IN_LIST groups)
      file(GLOB stale_pages ${atlases}/${group}-*.png)
      file(REMOVE ${json} ${stale_pages})
    endif()
  endforeach()

  # Sounds: the folder layout is kept, so two games may both have a "hit". WAVs left by an
  # older build would be shipped beside the Ogg files: they go.
  file(GLOB_RECURSE stale_wavs ${ARG_OUTPUT}/sounds/*.wav)
  if(stale_wavs)
    file(REMOVE ${stale_wavs})
  endif()
  file(GLOB_RECURSE recipes CONFIGURE_DEPENDS ${ARG_SOURCE}/sounds/*.json)
  foreach(recipe ${recipes})
    file(RELATIVE_PATH rel ${ARG_SOURCE}/sounds ${recipe})
    string(REGEX REPLACE "\\.json$" "" rel ${rel})
    # The WAV is only a step: the games load the Ogg Vorbis encoding (about a tenth of the
    # size, which the browser downloads). Quality 6 keeps the synthesised tones clean.
    set(wav ${CMAKE_BINARY_DIR}/asset-sound/${rel}.wav)
    set(ogg ${ARG_OUTPUT}/sounds/${rel}.ogg)
    add_custom_command(OUTPUT ${ogg}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/asset-sound
      COMMAND synth ${recipe} ${wav}
      COMMAND ${PLAYBOX_SOX} -q ${wav} -C 6 ${ogg}
      DEPENDS synth ${recipe}
      COMMENT "Synthesising sounds/${rel}"
      VERBATIM)
    list(APPEND outputs ${ogg})
  endforeach()

  # Data: plain copies.
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${ARG_SOURCE}/data/*.json)
  foreach(file ${data_files})
    file(RELATIVE_PATH rel ${ARG_SOURCE}/data ${file})
    set(copy ${ARG_OUTPUT}/data/${rel})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
      DEPENDS ${file}
      COMMENT "Copying data/${rel}"
      VERBATIM)
    list(APPEND outputs ${copy})
  endforeach()

  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
  install(DIRECTORY ${ARG_OUTPUT}/atlases ${ARG_OUTPUT}/sounds ${ARG_OUTPUT}/data
          DESTINATION share/playbox/assets OPTIONAL)
endfunction()
