// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: moving scanner bars over the picture.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiScannerLinesGL {
public:
    CiScannerLinesGL();
    ~CiScannerLinesGL();

    CiLog* m_pLog;
    char m_tag[8];
};
