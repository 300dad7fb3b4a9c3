// STUB entry point; replaced by the engine runner.
int main() { return 0; }
