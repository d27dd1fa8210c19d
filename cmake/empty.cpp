// Placeholder source: an empty layer, or the shared library made only of the layers, still needs one.
