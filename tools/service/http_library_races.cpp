// Built into the service under ThreadSanitizer only. The HTTP library is the
// system's shared library, built without the sanitizer, so the sanitizer
// sees only its calls to memcpy and memcmp, not how they are ordered: the
// function-local statics it sets up on first use (the request line's
// methods, say) are guarded by a quick check it cannot see. When the first
// two requests are served at once, on two threads, their reads of such a
// static look like a race, and with halt_on_error the service ended in the
// middle of the other request. Only the library's own accesses are left
// out; the service's code stays checked.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n";
}
