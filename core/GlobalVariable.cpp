/*
 * Gives the shared record and flag their storage and starting values.
 */
#include "core/GlobalVariable.h"

::GameData GlobalVariable::GameData;
bool GlobalVariable::IsFirstSession = false;
