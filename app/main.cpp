/*
 * Program entry point; returns whatever paaohjelma returns.
 */
#include "app/paaohjelma.h"

int main(int argc, char *argv[])
{
    return paaohjelma(argc, argv);
}
