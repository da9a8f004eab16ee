# The fuzz targets: one entry each (its sources, with the code under test, and its libraries).
# Each defines fuzzOne; fuzz/CMakeLists.txt builds it with libFuzzer (tools/fuzz), and
# tests/fuzz replays its seed corpus fuzz/corpus/<name>/ in the ordinary test build.
# A new stored-text codec or file reader gets an entry here and a seed folder.
set(PLAYBOX_FUZZ_TARGETS input_script host_message stored_array file_time double_text
    unlock_save tick_text wav window_place host_memory store_file)

set(FUZZ_input_script_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/input_script.cpp
                              ${PROJECT_SOURCE_DIR}/app/input_script.cpp)
set(FUZZ_input_script_DEPS engine_core)

set(FUZZ_host_message_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/host_message.cpp)
set(FUZZ_host_message_DEPS playbox_scenes engine_testing)

set(FUZZ_stored_array_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/stored_array.cpp)
set(FUZZ_stored_array_DEPS playbox_shell engine_store)

set(FUZZ_file_time_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/file_time.cpp)
set(FUZZ_file_time_DEPS playbox_knife)

set(FUZZ_double_text_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/double_text.cpp)
set(FUZZ_double_text_DEPS playbox_kit)

set(FUZZ_unlock_save_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/unlock_save.cpp)
set(FUZZ_unlock_save_DEPS playbox_snake)

set(FUZZ_tick_text_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/tick_text.cpp)
set(FUZZ_tick_text_DEPS playbox_zigzag)

set(FUZZ_wav_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/wav.cpp)
set(FUZZ_wav_DEPS engine_assets)

set(FUZZ_window_place_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/window_place.cpp
                              ${PROJECT_SOURCE_DIR}/app/window_state.cpp)
set(FUZZ_window_place_DEPS engine_platform_sdl)

set(FUZZ_host_memory_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/host_memory.cpp)
set(FUZZ_host_memory_DEPS engine_host)

set(FUZZ_store_file_SOURCES ${PROJECT_SOURCE_DIR}/fuzz/store_file.cpp)
set(FUZZ_store_file_DEPS engine_store)
