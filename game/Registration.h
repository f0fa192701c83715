#pragma once
// Everything data files may name: tags and component types, registered once at start.
void RegisterGameTypes();
