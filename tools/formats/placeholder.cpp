// placeholder so the library has a source until the writers exist
namespace formats_placeholder { int unused() { return 0; } }
