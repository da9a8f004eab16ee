# The fuzz targets: one entry each (its sources, with the code under test, and its libraries).
# Each defines fuzzOne; fuzz/CMakeLists.txt builds it with libFuzzer (tools/fuzz), and
# tests/fuzz replays its seed corpus fuzz/corpus/<name>/ in the ordinary test build.
# A new stored-text codec gets an entry here and a seed folder.
set(PLAYBOX_FUZZ_TARGETS input_script host_message stored_array file_time double_text
    unlock_save tick_text)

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
