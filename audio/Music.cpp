// STUB: replaced by the audio implementation.
#include "engine/Form1.h"
void TForm1::OpenMP3(const std::string&) {}
void TForm1::PlayMP3() {}
void TForm1::StopMP3() {}
void TForm1::OpenIT(const std::string&) {}
void TForm1::PlayIT() {}
void TForm1::StopIT() {}
void TForm1::Button2Click() { OpenMP3("buffy.mp3"); PlayMP3(); }
