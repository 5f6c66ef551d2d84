#pragma once

// The engine's own header gives every type below. Only the .cpp files that
// call the engine include this; our headers name SQLiteApi and the engine's
// handles by forward declaration alone (SQLiteLibrary.h).
#include <sqlite3.h>

// The engine's entry points, resolved at run time from the library that
// SQLiteLibrary loads (nothing is linked). Only the functions the program
// uses are listed; each member is typed by the engine's declaration of
// sqlite3_<member>, so no type can differ from the library's.
struct SQLiteApi {
  decltype(&sqlite3_open_v2) open_v2 = nullptr;
  decltype(&sqlite3_close) close = nullptr;
  decltype(&sqlite3_next_stmt) next_stmt = nullptr;
  decltype(&sqlite3_errmsg) errmsg = nullptr;
  // The user's statement compiles with the legacy interface; the program's
  // own statements with the current one, which reports the real error of a step.
  decltype(&sqlite3_prepare) prepare = nullptr;
  decltype(&sqlite3_prepare_v2) prepare_v2 = nullptr;
  decltype(&sqlite3_step) step = nullptr;
  decltype(&sqlite3_reset) reset = nullptr;
  decltype(&sqlite3_finalize) finalize = nullptr;
  decltype(&sqlite3_column_count) column_count = nullptr;
  decltype(&sqlite3_column_name) column_name = nullptr;
  decltype(&sqlite3_column_decltype) column_decltype = nullptr;
  decltype(&sqlite3_column_type) column_type = nullptr;
  decltype(&sqlite3_column_value) column_value = nullptr;
  decltype(&sqlite3_value_type) value_type = nullptr;
  decltype(&sqlite3_value_text) value_text = nullptr;
  decltype(&sqlite3_value_text16) value_text16 = nullptr;
  decltype(&sqlite3_value_bytes) value_bytes = nullptr;
  decltype(&sqlite3_value_bytes16) value_bytes16 = nullptr;
  decltype(&sqlite3_value_int64) value_int64 = nullptr;
  decltype(&sqlite3_value_double) value_double = nullptr;
  decltype(&sqlite3_value_blob) value_blob = nullptr;
  decltype(&sqlite3_bind_null) bind_null = nullptr;
  decltype(&sqlite3_bind_parameter_count) bind_parameter_count = nullptr;
  // The guard around the user's statements and the cancellation of a run.
  decltype(&sqlite3_db_config) db_config = nullptr;
  decltype(&sqlite3_set_authorizer) set_authorizer = nullptr;
  decltype(&sqlite3_progress_handler) progress_handler = nullptr;
  decltype(&sqlite3_interrupt) interrupt = nullptr;
  decltype(&sqlite3_get_autocommit) get_autocommit = nullptr;
  // The bounds of what one statement may do.
  decltype(&sqlite3_limit) limit = nullptr;
  decltype(&sqlite3_hard_heap_limit64) hard_heap_limit64 = nullptr;
  // The program's own functions in place of the engine's: instr, replace
  // and trim (BoundedFunctions.h), and printf and format, which hand the call
  // to the engine's own printf on a private connection (PrintfGuard.h).
  decltype(&sqlite3_create_function) create_function = nullptr;
  decltype(&sqlite3_context_db_handle) context_db_handle = nullptr;
  decltype(&sqlite3_user_data) user_data = nullptr;
  decltype(&sqlite3_bind_value) bind_value = nullptr;
  decltype(&sqlite3_bind_int64) bind_int64 = nullptr;
  decltype(&sqlite3_bind_double) bind_double = nullptr;
  decltype(&sqlite3_bind_text) bind_text = nullptr;
  decltype(&sqlite3_clear_bindings) clear_bindings = nullptr;
  decltype(&sqlite3_result_int) result_int = nullptr;
  decltype(&sqlite3_result_text) result_text = nullptr;
  decltype(&sqlite3_result_value) result_value = nullptr;
  decltype(&sqlite3_result_null) result_null = nullptr;
  decltype(&sqlite3_result_error) result_error = nullptr;
  decltype(&sqlite3_result_error_code) result_error_code = nullptr;
  decltype(&sqlite3_result_error_nomem) result_error_nomem = nullptr;
  decltype(&sqlite3_result_error_toobig) result_error_toobig = nullptr;
  decltype(&sqlite3_value_dup) value_dup = nullptr;
  decltype(&sqlite3_value_free) value_free = nullptr;
  decltype(&sqlite3_malloc64) malloc64 = nullptr;
  decltype(&sqlite3_realloc64) realloc64 = nullptr;
  decltype(&sqlite3_free) free = nullptr;
  // Settings made before the engine starts, where a system needs them
  // (platform/EngineLibrary.h).
  decltype(&sqlite3_config) config = nullptr;
};
