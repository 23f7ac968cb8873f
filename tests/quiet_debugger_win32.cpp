// GoogleTest sends each failure to the debugger too, and that call can crash under an emulated Wine.
static void __stdcall Silent(const char*) {}
void(__stdcall* output_debug_string)(const char*) asm("__imp__OutputDebugStringA@4") = Silent;
