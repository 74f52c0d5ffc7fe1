/*
 * Defines the placeholder texts and the one rate set behind the header's references.
 */
#include "KVProgramValues.h"

const juce::String KV::no_customer_instructions_text = "No special instructions for this customer.";
const juce::String KV::no_order_instructions_text = "No special instructions for this order.";

KV::PricingValues KV::pricing_values;
