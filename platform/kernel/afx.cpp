/*
 * Holds the out-of-line definition of CObject's destructor, which is defaulted.
 */
#include "platform/afx.h"

CObject::~CObject() = default;
