// STUB: replaced by the world implementation.
#include "engine/Form1.h"
void TForm1::DrawSprites() {}
void TForm1::RandomWalk(uint8_t n) {}
void TForm1::CreateChar(Sprite& sprite) {}
void TForm1::Button1Click() { CreateChar(Sprites[1]); }
