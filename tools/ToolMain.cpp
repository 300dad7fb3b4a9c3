// STUB: replaced by the designer kit.
int main() { return 0; }
