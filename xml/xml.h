// The XML library: documents, elements and their nodes, entities, reading and writing.
#pragma once

#include "xml/coder.h"
#include "xml/document.h"
#include "xml/element.h"
#include "xml/entities.h"
#include "xml/nodes.h"
#include "xml/output.h"
