/* The smallest DLL a host can load: one exported function, no state. */
__declspec(dllexport) int kqbench_tiny(void) { return 0; }
