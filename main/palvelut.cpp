#include "main/palvelut.h"

TOhjelman_palvelut &palvelut()
{
    static TOhjelman_palvelut p;
    return p;
}
