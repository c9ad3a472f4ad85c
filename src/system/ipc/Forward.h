/*
 * Declares CPostString for headers that need only its name.
 */
#pragma once

class CPostString;
