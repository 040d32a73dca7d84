// A library with nothing but a version resource, standing in for a kqtarvol.dll of another version.
extern "C" int kqOtherVersionMarker() { return 0; }
