#include "engine/Form1.h"
TForm1* Form1 = nullptr;
TForm1::TForm1(platform::Backend& backend) : Platform(backend) {}
TForm1::~TForm1() = default;
void TForm1::SetCaption(const std::string& t) { Caption = t; Platform.SetCaption(t); }
void TForm1::SetLabel(int n, const std::string& t) { (n == 1 ? Label1 : n == 2 ? Label2 : Label3) = t; Platform.SetLabel(n, t); }
