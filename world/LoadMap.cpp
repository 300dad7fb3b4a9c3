// STUB: replaced by the world implementation.
#include "engine/Form1.h"
void TForm1::LoadMap(const std::string& name) {}
