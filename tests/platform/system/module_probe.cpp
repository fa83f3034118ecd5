// A library for the module path tests to open by a relative name.
extern "C" int TavornModuleProbe() {
  return 1;
}
