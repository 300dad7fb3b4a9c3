// STUB: replaced by the magic implementation.
#include "engine/Form1.h"
void TForm1::LoopMagic() {}
void TForm1::CastMagic() {}
void TForm1::MagicDamage(uint8_t, int32_t, int32_t, int32_t, int32_t, int16_t) {}
