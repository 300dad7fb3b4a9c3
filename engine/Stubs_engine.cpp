// STUB: engine operations until written.
#include "engine/Form1.h"
// Empty bodies: each operation does nothing, FormCreate reports success, and StateJson yields an
// empty JSON object.
bool TForm1::FormCreate() { return true; }
void TForm1::DXTimer1Timer() {}
void TForm1::InputStep() {}
void TForm1::Timer1Timer() {}
void TForm1::Timer2Timer() {}
void TForm1::FormClose() {}
void TForm1::ShowMsg() {}
void TForm1::ShowBassError(const std::string&) {}
std::string TForm1::StateJson() const { return "{}"; }
