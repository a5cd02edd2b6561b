/*
 * Runs the tool directly, without first registering component classes as `lumo3-game` does.
 */
#include "Lumo3Tool.h"

int main(int argc, char** argv) { return Lumo3Tool::Run(argc, argv); }
