// Loading and releasing a library for its binding group, with the count of
// the jobs that hold it.
#include "codec_binding_mechanism.h"

#include "platform/kernel.h"

namespace codec_binding_detail {

int bind_module(HMODULE& module, binding_count& count, const library_row& rules, const std::vector<entry_row>& entries,
                const std::function<void()>& clear, library_binding::failure& failure) {
  // A module left by a failed load, which no job holds: load it afresh.
  if (module != nullptr && count.holders == 0) {
    FreeLibrary(module);
    clear();
  }
  HMODULE loaded = library_binding::load(rules, failure);
  if (loaded == nullptr) return failure.result;
  // While jobs hold the library the pointers are theirs to call: the same
  // module gives the same entries, so they are looked up but not rewritten.
  const bool first = count.holders == 0;
  module = loaded;
  if (!library_binding::look_up(loaded, rules, entries, first, failure)) {
    // The module stays loaded with the entries found so far, unless it
    // belongs to running jobs: then this load's own reference goes.
    if (!first) FreeLibrary(loaded);
    return failure.result;
  }
  ++count.holders;
  return 0;
}

void release_module(HMODULE& module, binding_count& count, const std::function<void()>& clear) {
  if (module == nullptr) return;
  FreeLibrary(module);
  if (count.holders > 1) {
    --count.holders;
    return;
  }
  count.holders = 0;
  clear();
}

}  // namespace codec_binding_detail

void codec_binding_redirect(const char* file_name, const char* path) { library_binding::redirect(file_name, path); }
