// The launcher: starts the game from its own folder.
int main() { return 0; }
