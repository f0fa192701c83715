#pragma once
// Makes the service components known to scene files, with their editor-set fields.
void RegisterServiceComponents();
