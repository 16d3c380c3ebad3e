# Install rules: the game, its data, a launcher and the desktop files.
