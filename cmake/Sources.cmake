# Every source file under src/, by name (relative to src/), in the order of the layers. A
# new .cc file goes into one of these lists; cmake/CheckSources.cmake fails the configure
# step and the test sources.all_listed while a .cc file under src/ is in none of them, so a
# forgotten file cannot drop out of the build unnoticed.

# The library the program and the tests link: all the program's code but main and the
# platform file.
set(vantrope_library_sources
  text/address_number.cc
  text/fatal_error.cc
  text/parse_integer.cc
  text/str255.cc
  text/text_utils.cc
  text/wildcard_match.cc
  platform/dos_timestamp.cc
  platform/path_separator.cc
  platform/platform.cc
  platform/posix_search.cc
  platform/processor_features.cc
  platform/worker_threads.cc
  platform/replacement_choice.cc
  platform/system_path.cc
  platform/temporary_name.cc
  io/carried_crc.cc
  io/console.cc
  io/console_message.cc
  io/crc16.cc
  io/line_chunks.cc
  io/line_reader.cc
  io/line_writer.cc
  io/whole_line_reader.cc
  archive/archive_signature.cc
  archive/list_file_source.cc
  archive/random_access_input.cc
  archive/zip_archive.cc
  archive/zip_member_source.cc
  nodediff/chain_text.cc
  nodediff/chain_trial.cc
  nodediff/diff_commands.cc
  nodediff/nodediff_candidates.cc
  nodediff/nodediff_chain.cc
  nodediff/nodediff_source.cc
  config/binkd_address.cc
  config/binkd_config.cc
  config/binkd_words.cc
  config/config_reader.cc
  registry/carried_hosts.cc
  registry/node_address.cc
  registry/node_registry.cc
  registry/node_sort.cc
  registry/owned_text.cc
  lists/flag_marks.cc
  lists/further_hosts.cc
  lists/host_extractor.cc
  lists/line_pipeline.cc
  lists/list_frame.cc
  lists/list_line.cc
  lists/list_readers.cc
  lists/source_resolver.cc
  nodefile/binkd_check.cc
  nodefile/change_report.cc
  nodefile/format_check.cc
  nodefile/line_changes.cc
  nodefile/node_file_writer.cc
  nodefile/node_line_pieces.cc
  nodefile/node_line_template.cc
  nodefile/shrink_guard.cc
  app/driver.cc
  app/runtime_error.cc
)

# One platform file joins the library: the one of the system the program is built for.
set(vantrope_posix_sources platform/platform_posix.cc platform/platform_posix_replacement.cc
                           platform/posix_write_back.cc)
set(vantrope_win32_sources platform/platform_win32.cc platform/platform_win32_replacement.cc
                           platform/win32_names.cc)

set(vantrope_program_sources app/main.cc)

# Fakes of the outside world and reference models, for the unit tests and fuzz targets.
set(vantrope_test_support_sources
  testing/fake_platform.cc
  testing/node_order.cc
  testing/nodediff_reference.cc
)

# One GoogleTest binary: x_test.cc beside x.cc.
set(vantrope_unit_test_sources
  text/byte_scan_test.cc
  text/parse_integer_test.cc
  text/str255_test.cc
  text/text_utils_test.cc
  text/wildcard_match_test.cc
  platform/path_separator_test.cc
  platform/worker_threads_test.cc
  platform/platform_test.cc
  platform/replacement_choice_test.cc
  platform/temporary_name_test.cc
  io/carried_crc_test.cc
  io/console_message_test.cc
  io/console_test.cc
  io/crc16_test.cc
  io/line_break_search_test.cc
  io/line_reader_test.cc
  io/line_writer_test.cc
  archive/archive_signature_test.cc
  archive/list_file_source_test.cc
  archive/zip_archive_test.cc
  archive/zip_member_source_test.cc
  nodediff/nodediff_candidates_test.cc
  nodediff/nodediff_chain_test.cc
  nodediff/nodediff_source_test.cc
  config/binkd_address_test.cc
  config/binkd_words_test.cc
  config/config_reader_test.cc
  registry/carried_hosts_test.cc
  registry/node_address_test.cc
  registry/node_registry_test.cc
  registry/node_sort_test.cc
  registry/owned_text_test.cc
  lists/flag_marks_test.cc
  lists/further_hosts_test.cc
  lists/host_extractor_test.cc
  lists/line_pipeline_test.cc
  lists/list_frame_test.cc
  lists/list_line_test.cc
  lists/list_readers_test.cc
  lists/source_resolver_test.cc
  nodefile/format_check_test.cc
  nodefile/line_changes_test.cc
  nodefile/node_file_writer_test.cc
  nodefile/node_line_pieces_test.cc
  nodefile/node_line_template_test.cc
  nodefile/shrink_guard_test.cc
  app/runtime_error_test.cc
  testing/node_order_test.cc
)

# All of the lists above, for the check.
set(vantrope_listed_sources
  ${vantrope_library_sources} ${vantrope_posix_sources} ${vantrope_win32_sources}
  ${vantrope_program_sources} ${vantrope_test_support_sources} ${vantrope_unit_test_sources})
