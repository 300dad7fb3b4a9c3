/*
 * Holds the storage for the global Form1 pointer to the main window.
 */
#include "engine/Form1.h"

// Starts null; TForm1's destructor resets it only while it still points at that instance.
TForm1* Form1 = nullptr;
